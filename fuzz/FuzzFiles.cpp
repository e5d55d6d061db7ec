/*
 * Keeps each fuzzer's input files in one folder made on first use, under /dev/shm when it is
 * writable and /tmp otherwise; Write and Read go through it, and any failure ends in Fail, which
 * aborts.
 */
#include "FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace FuzzFiles {
namespace {

const std::string &folder()
{
    // Made once per process, so every call returns the same folder.
    static const std::string path = [] {
        const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string templ = std::string(base) + "/korvel-fuzz-XXXXXX";
        if (!mkdtemp(templ.data()))
            Fail("cannot make the fuzzer's folder");
        return templ;
    }();
    return path;
}

} // namespace

std::string Write(const char *name, const std::uint8_t *data, std::size_t size)
{
    const std::string path = folder() + '/' + name;
    // Truncating drops the tail that a longer earlier input would leave.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    if (!out)
        Fail("cannot write the input file");
    return path;
}

std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read the file back");
    // Reads to the end, NUL bytes included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Fail(const char *what)
{
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

} // namespace FuzzFiles
