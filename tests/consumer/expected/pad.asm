; pad, converted from pad.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

pad:
  0d8                       ; how many pairs follow
  0x00 0d0                ; oscillator 0, waveform
  0x10 0d0                ; oscillator 1, waveform
  0x13 0d129              ; detune, in cents
  0x20 0d180              ; amplitude envelope, attack
  0x23 0d255              ; release
  0x42 0d114              ; cutoff, in hertz
  0x62 0d68               ; rate, in hertz
  0x50 0d1                ; what shapes the level, which this patch predates
