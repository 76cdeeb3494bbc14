# Draws the seven scaling laws, one panel each, from the steps that
# tarnvox_reference writes (doc/regenerate runs this):
#   gnuplot -e "data = 'doc/laws.dat'" doc/laws.gp > doc/laws.svg
# Each panel shows a row's whole span and a little beyond, with the byte it
# gives; its inset zooms into a few bytes, where the rounding steps show.
# Every frame is placed in screen coordinates, so that an inset stays inside
# its panel's frame and its tick labels clear the panel's tick marks,
# whatever width the labels take.
if (!exists("data")) data = 'doc/laws.dat'

set terminal svg size 960,1360 font "sans,13" background rgb "white"
set encoding utf8
set multiplot title "How each law turns a patch number into a device byte" font "sans,18"

set style line 1 lc rgb "#1f5fa8" lw 2
set style line 2 lc rgb "#c0392b" lw 1.5
set key off

array laws[7] = ["Direct", "Flag", "Linear", "SquareRoot", "Logarithmic", "Bipolar", "Offset"]
array rows[7] = ["osc0_waveform", "osc0_active", "osc0_gain", "ampEnv_attack", \
                 "filter_cutoff, hertz", "osc0_detune, cents", "osc0_octave"]
# The inset's tick spacing, in the row's unit.
array zoomTics[7] = [2, 0, 0.04, 0.001, 40, 20, 2]
panelWidth = 0.5
panelHeight = 0.235
top = 0.955

do for [i = 1:7] {
  law = laws[i]
  column = (i - 1) % 2
  line = (i - 1) / 2
  left = column * panelWidth
  bottom = top - (line + 1) * panelHeight
  # The panel's frame; below it, its tick labels and the row's name.
  frameLeft = left + 0.085
  frameRight = left + panelWidth - 0.03
  frameBottom = bottom + 0.06
  frameTop = bottom + panelHeight - 0.03

  set lmargin at screen frameLeft
  set rmargin at screen frameRight
  set bmargin at screen frameBottom
  set tmargin at screen frameTop
  set grid lc rgb "#dddddd"
  set title law font "sans,15"
  set xlabel rows[i] noenhanced
  set ylabel "byte"
  set autoscale x
  unset logscale x
  set format x "%g"
  set xtics auto font "sans,12"
  if (law eq "Logarithmic") { set logscale x 10; set format x "%.0f"; set xtics (10, 100, 1000, 10000) }
  if (law eq "Flag") {
    set yrange [-0.15:1.15]
    set ytics (0, 1) font "sans,12"
    set label 1 "only 0 gives 0" at first 0.06, first 0.0 left font "sans,12"
    # The gap in the line at 0, where the byte is 0 instead of 1.
    set object 2 circle at first 0, first 1 size screen 0.005 front fc rgb "white" fs solid border lc rgb "#1f5fa8" lw 1.5
    plot data index (law." main") using 1:2 with lines ls 1, \
         data index (law." zero") using 1:2 with points pt 7 ps 0.8 lc rgb "#1f5fa8"
    unset label 1
    unset object 2
    continue
  }
  set yrange [-12:267]
  set ytics (0, 64, 128, 192, 255) font "sans,12"
  if (i == 7) {
    # The eighth place, beside the last panel, explains the colours.
    set label 2 "Blue: a row's whole range and a little beyond it,\nwhere every law saturates at 0 and 255.\n\nRed: a few bytes of the same row, zoomed in,\nwhere the rounding to whole bytes shows." at screen 0.56, screen 0.16 left font "sans,13"
  }
  plot data index (law." main") using 1:2 with steps ls 1
  unset label 2

  # The inset, low in the frame's right half, where no curve runs: its
  # bytes are labelled on its right, away from the curve, in the room left
  # before the frame's right axis and its tick marks, and its numbers well
  # above the frame's own tick marks; in type as large as the frame's, so
  # that they read at the README's width.
  set lmargin at screen frameRight - 0.185
  set rmargin at screen frameRight - 0.065
  set bmargin at screen frameBottom + 0.032
  set tmargin at screen frameBottom + 0.065
  unset grid
  unset title
  unset xlabel
  unset ylabel
  unset logscale x
  set autoscale xfix
  set xtics zoomTics[i] font "sans,12" offset 0, 0.3
  set format x "%g"
  unset ytics
  set y2tics 4 font "sans,12" offset -0.6, 0
  set autoscale y2
  set label 3 "zoom" at graph 0.04, graph 0.8 left font "sans,11"
  set object 1 rectangle from graph 0, graph 0 to graph 1, graph 1 behind fc rgb "#f6f6f6" fs solid
  plot data index (law." zoom") using 1:2 axes x1y2 with steps ls 2
  unset object 1
  unset y2tics
  unset label 3
  set xtics offset 0, 0
}
unset multiplot
