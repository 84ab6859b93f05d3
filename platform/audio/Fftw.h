#pragma once
// FFTW's planner is one state for the whole process and is not thread-safe: every place that
// makes or destroys a plan holds this lock meanwhile (executing a plan needs no lock).

#include <mutex>

namespace audio {

std::mutex& FftwPlannerMutex();

}  // namespace audio
