; level0, converted from level0.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

level0:
  0d2                       ; how many pairs follow
  0x50 0d0                ; what shapes the level
  0x51 0d1                ; 0 gated, 1 triggered
