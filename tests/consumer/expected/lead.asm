; lead, converted from lead.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

lead:
  0d7                       ; how many pairs follow
  0x00 0d1                ; oscillator 0, waveform
  0x01 0d191              ; gain
  0x02 0d128              ; duty
  0x20 0d13               ; amplitude envelope, attack
  0x22 0d204              ; sustain
  0x50 0d0                ; what shapes the level
  0x51 0d1                ; 0 gated, 1 triggered
