; empty, converted from empty.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

empty:
  0d1                       ; how many pairs follow
  0x50 0d1                ; what shapes the level, which this patch predates
