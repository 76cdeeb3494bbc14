; level_string, converted from level_string.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

level_string:
  0d2                       ; how many pairs follow
  0x50 0d1                ; what shapes the level, which this patch predates
  0x51 0d1                ; 0 gated, 1 triggered
