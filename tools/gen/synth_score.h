// The music source format: a header (title, tempo, meter, mode), instruments,
// sections of per-voice note lines in whole bars, and a play order.
//
//   tempo 144                 quarter notes per minute
//   meter 4/4
//   mode loop                 or "once" (the tail of the last notes is kept)
//   loudness 0.17             target RMS of the mix; "peak 0.89" caps it
//   lowpass 11000             master low-pass in Hz
//   instrument lead pulse duty=0.25 a=0.004 d=0.1 s=0.6 r=0.06 gate=0.9 vol=0.3
//              vib=5.5,0.15,0.2 (rate Hz, depth semitones, delay s) lowpass=6000
//              highpass=200 arp=0.05 (seconds per chord note) glide=0.05
//              detune=8 (cents, doubles the voice) echo=0.75,0.3,2 (beats, volume, count)
//              double=-12 (a half-loud copy of every note, that many semitones away)
//   instrument drums kit vol=0.5
//   define groove k/8 h s h k k s h
//   section A [tempo=120]
//   lead: | e5/8 g5 c6/4 b5/8. a5/16 g5/4 | ...
//   drums: | $groove | ( k/4 s/4 )*2 |
//   play A*2 B A+2            A twice, B, then A two semitones up (kit voices stay)
//
// "glide" is how long a slide takes (0 = the whole note). A noise voice's
// note is the rate at which it draws new random values: c8 is about 4 kHz.
// Notes: c4 = middle C, sharps "f#4", flats "bb3"; "r" is a rest and "~"
// holds the previous note longer. "/n" is a 1/n note (whole = /1, triplets
// /12, dotted "/8."); without it the voice keeps its last length. Chords
// join notes with "+", "c5>g5" slides, a "!" accents and a "?" softens.
// Kit voices play k kick, s snare, h hat, o open hat, c crash, t and l toms.
// Every "|" must fall on a bar line and every voice of a section must fill
// the same whole number of bars, so a loop always ends on a bar line.
#pragma once

#include <string>

#include "gen/synth_core.h"

bool ParseScore(const std::string& text, const std::string& fileName, SoundPlan* plan, std::string* error);

// True when the text is in this format (its first word is "title" or "tempo").
bool LooksLikeScore(const std::string& text);
