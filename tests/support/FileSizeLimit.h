#pragma once

// While it lives, no file this process writes can grow past a few bytes:
// every longer write fails as it would on a full disk. It works for root
// too, where a folder without write permission would not stop a write.
class FileSizeLimit
{
public:
    FileSizeLimit();
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False where the limit cannot be set; the test should then skip.
    bool active() const { return m_active; }

private:
    bool m_active = false;
    unsigned long long m_previous = 0;
};
