#pragma once
// Where OpenAL Soft sends its sound in a test. Each call must come before
// the process opens its first OpenAL device, because the library reads its
// configuration once: call it from a static initializer of the test file.

#include <string>

namespace audiotest
{

// Writes an OpenAL Soft configuration that renders into a WAV file (48 kHz,
// stereo, 16-bit, no HRTF) and points ALSOFT_CONF and ALSOFT_DRIVERS at it.
// Every device the process opens rewrites that file, and closing the device
// finishes it. Returns the WAV file's path.
std::string useWaveOutput(const std::string& directory);

// Makes the null output the default unless the environment already chose one.
void useNullOutputUnlessSet();

// A directory of this build for a test's files, made if needed:
// <build>/tests/audio-data/<name>. Separate builds never share it.
std::string testDirectory(const std::string& name);
// A fresh testDirectory(prefix + random digits), for the files of one test
// process while others of the same test run beside it.
std::string uniqueTestDirectory(const std::string& prefix);

// The number of threads the process runs now.
int threadCount();

} // namespace audiotest
