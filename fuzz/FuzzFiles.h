#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The parsers under test read files; the fuzzers hand them each input as a
// file in a folder of their own, in memory where the system has one.
namespace FuzzFiles {

// Writes the bytes to the file name in the fuzzer's folder and returns its
// path; aborts when it cannot, since every later result would be wrong.
std::string Write(const char *name, const std::uint8_t *data, std::size_t size);
// The whole file, or aborts.
std::string Read(const std::string &path);

// Stops the fuzzer with a finding: a property of the parser does not hold.
[[noreturn]] void Fail(const char *what);

} // namespace FuzzFiles
