; long, converted from /dev/stdin by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

long:
  0d3                       ; how many pairs follow
  0x01 0d64               ; gain
  0x11 0d255              ; gain
  0x50 0d1                ; what shapes the level, which this patch predates
