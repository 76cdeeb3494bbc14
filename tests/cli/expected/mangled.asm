; mangled, converted from mangled.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

mangled:
  0d3                       ; how many pairs follow
  0x00 0d1                ; oscillator 0, waveform
  0x41 0d1                ; type: 0 low, 1 high, 2 band
  0x50 0d1                ; what shapes the level, which this patch predates
