# Pictures of drawn frames for the drawing tests: a 400 x 300 frame .f with
# the GL window in it, read back from the X server with xwd. With the camera
# of a fresh window and a model smaller than the default view, one scene unit
# is 400 / 70 pixels and the scene origin is at the window's centre.

source [file join [file dirname [info script]] screen.tcl]

wm geometry . +0+0
frame .f -width 400 -height 300
pack .f
update

set ::status {}
proc status_proc {args} { lappend ::status [join $args " "] }
druvex callback status status_proc

# Creates the GL window in .f and waits until it has its size.
proc make_window {} {
    druvex create window gl .f
    update
    wait_for {[lsearch $::status 396x296] >= 0}
}

# Window pixel of scene point (x, y) at z 0 for the default camera.
proc at {x y} {
    list [expr {round(200 + $x * 400 / 70.0)}] [expr {round(150 - $y * 400 / 70.0)}]
}

# The folder of tests/fixtures that open_and_draw reads, and the display
# options it first puts back, in order: those the drawing tests use, lighting
# off so that colours are exact. A test file may set its own.
set ::draw_folder draw
set ::draw_options {wireframe off mirror on backfaces on transparency on quadlines off
                    triangles on reflect on textures on smooth off lighting off
                    curves on pnfilter off lod 1 normals off points off skeleton off
                    grid off cursor off collide off lines on gouraud on}

# Opens a fixture after putting the display options of ::draw_options back,
# sets the given options, draws, and returns the grab.
proc open_and_draw {name args} {
    foreach {option value} $::draw_options { druvex display $option $value }
    foreach {option value} $args { druvex display $option $value }
    druvex file open [file join $::fixtures $::draw_folder $name]
    return [redraw]
}

proc redraw {} {
    druvex draw
    return [grab]
}

# A picture of the frame .f, in the form of window_grab.
proc grab {} {
    return [window_grab .f]
}

# The colour {r g b} (0..255) of pixel (px, py) of a grab.
interp alias {} pixel {} grab_pixel

# The colours {r g b} of scene points in a grab, one per {x y} pair.
proc colours {grab args} {
    set out {}
    foreach point $args { lappend out [pixel $grab {*}[at {*}$point]] }
    return $out
}

# 1 when every channel of colour a is within `within` (3 unless given) of colour b.
proc near {a b {within 3}} {
    foreach x $a y $b {
        if {abs($x - $y) > $within} { return 0 }
    }
    return 1
}

# 1 when a pixel within radius pixels of scene point (x, y) has about the colour.
proc shows {grab x y colour {radius 2}} {
    lassign [at $x $y] px py
    for {set dy -$radius} {$dy <= $radius} {incr dy} {
        for {set dx -$radius} {$dx <= $radius} {incr dx} {
            if {[near [pixel $grab [expr {$px + $dx}] [expr {$py + $dy}]] $colour]} { return 1 }
        }
    }
    return 0
}
