; full, converted from full.json by Tarnvox.
; Designed in mellowDeck, where it can be heard. Do not edit the numbers
; here: change the patch and convert it again.

#Data

full:
  0d49                      ; how many pairs follow
  0x00 0d1                ; oscillator 0, waveform
  0x01 0d128              ; gain
  0x02 0d57               ; duty
  0x03 0d129              ; detune, in cents
  0x04 0d127              ; octave
  0x06 0d1                ; what moves its width
  0x07 0d192              ; and how far
  0x08 0d2                ; what moves its pitch
  0x09 0d64               ; and how far
  0x0A 0d0                ; what moves its gain
  0x0B 0d160              ; and how far
  0x10 0d3                ; oscillator 1, waveform
  0x11 0d255              ; gain
  0x12 0d128              ; duty
  0x13 0d0                ; detune, in cents
  0x14 0d130              ; octave
  0x15 0d1                ; on
  0x16 0d0                ; what moves its width
  0x17 0d0                ; and how far
  0x18 0d0                ; what moves its pitch
  0x19 0d255              ; and how far
  0x1A 0d1                ; what moves its gain
  0x1B 0d0                ; and how far
  0x20 0d128              ; amplitude envelope, attack
  0x21 0d13               ; decay
  0x22 0d128              ; sustain
  0x23 0d180              ; release
  0x30 0d255              ; modulation envelope, attack
  0x31 0d0                ; decay
  0x32 0d255              ; sustain
  0x33 0d0                ; release
  0x40 0d1                ; filter, on
  0x41 0d2                ; type: 0 low, 1 high, 2 band
  0x42 0d114              ; cutoff, in hertz
  0x43 0d213              ; resonance
  0x44 0d1                ; what moves the cutoff
  0x45 0d192              ; and how far, in hertz
  0x46 0d0                ; what moves the resonance
  0x47 0d192              ; and how far
  0x60 0d0                ; LFO 0, on
  0x61 0d2                ; waveform
  0x62 0d127              ; rate, in hertz
  0x63 0d0                ; 0 free, 1 starts with a voice
  0x70 0d1                ; LFO 1, on
  0x71 0d255              ; waveform
  0x72 0d255              ; rate, in hertz
  0x73 0d1                ; 0 free, 1 starts with a voice
  0x50 0d2                ; what shapes the level
  0x51 0d0                ; 0 gated, 1 triggered
