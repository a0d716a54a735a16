// The sound-effect source format: a length, a peak level and one line per
// tone (times in seconds, frequencies in Hz or as note names).
//
//   length 0.25
//   peak 0.8
//   lowpass 12000
//   tone at=0 wave=pulse duty=0.25 freq=330 to=990 slide=0.1 hold=0.08
//        a=0.002 d=0.04 s=0.6 r=0.1 vol=1 vib=20,1 lowpass=5000 lowpassto=800
//        highpass=300 repeat=4 every=0.05 step=3 fade=0.7
//
// "hold" is the time until the release starts; "repeat" plays the tone that
// many times, "every" seconds apart, each "step" semitones higher and "fade"
// times as loud as the one before. For noise, freq is the rate at which new
// random values are drawn, so a lower rate sounds duller.
#pragma once

#include <string>

#include "gen/synth_core.h"

bool ParseEffect(const std::string& text, const std::string& fileName, SoundPlan* plan, std::string* error);
