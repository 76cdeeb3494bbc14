# Draws the seven scaling laws, one panel each, from the samples that
# tarnvox_reference writes (doc/regenerate runs this):
#   gnuplot -e "data = 'doc/laws.dat'" doc/laws.gp > doc/laws.svg
# Each panel shows a row's whole span and a little beyond, with the byte it
# gives; its inset zooms into a few bytes, where the rounding steps show.
if (!exists("data")) data = 'doc/laws.dat'

set terminal svg size 960,1240 font "sans,13" background rgb "white"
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

  # The panel: the whole span.
  set origin left, bottom
  set size panelWidth, panelHeight
  set lmargin 9
  set rmargin 3
  set tmargin 2.2
  set bmargin 3.5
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
    set ytics (0, 1)
    set label 1 "only 0 gives 0" at first 0.06, first 0.0 left font "sans,12"
    plot data index (law." main") using 1:2 with points pt 7 ps 0.5 lc rgb "#1f5fa8"
    unset label 1
    continue
  }
  set yrange [-12:267]
  set ytics (0, 64, 128, 192, 255)
  if (i == 7) {
    # The eighth place, beside the last panel, explains the colours.
    set label 2 "Blue: a row's whole range and a little beyond it,\nwhere every law saturates at 0 and 255.\n\nRed: a few bytes of the same row, zoomed in,\nwhere the rounding to whole bytes shows." at screen 0.56, screen 0.16 left font "sans,13"
  }
  plot data index (law." main") using 1:2 with steps ls 1
  unset label 2

  # The inset, in the panel's lower right, where no curve runs: a few bytes.
  set origin left + 0.62 * panelWidth, bottom + 0.2 * panelHeight
  set size 0.36 * panelWidth, 0.46 * panelHeight
  set lmargin 5
  set rmargin 1
  set tmargin 0.9
  set bmargin 1.8
  unset grid
  set title "zoom" font "sans,11"
  unset xlabel
  unset ylabel
  unset logscale x
  set autoscale xfix
  set xtics zoomTics[i] font "sans,10"
  set format x "%g"
  set ytics 2 font "sans,10"
  set autoscale y
  set object 1 rectangle from graph 0, graph 0 to graph 1, graph 1 behind fc rgb "#f6f6f6" fs solid
  plot data index (law." zoom") using 1:2 with steps ls 2
  unset object 1
}
unset multiplot
