; bass, converted from bass.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

bass:
  0d5                       ; how many pairs follow
  0x00 0d2                ; oscillator 0, waveform
  0x01 0d64               ; gain
  0x03 0d64               ; detune, in cents
  0x42 0d144              ; cutoff, in hertz
  0x50 0d1                ; what shapes the level, which this patch predates
