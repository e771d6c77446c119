#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvix {

namespace detail {
struct sfModelAccess;
}

// One shape file of the simulator (.s): text or binary, plain or zlib-compressed. Writing
// fileName loads it; info tells how the load went.
class sfModel {
public:
    sfModel();
    ~sfModel();
    sfModel(const sfModel&) = delete;
    sfModel& operator=(const sfModel&) = delete;

    // The path last written. Writing it loads the named file; the outcome is in info.
    QString fileName() const;
    void setFileName(const QString& fName);

    // File Loading Info - blank of OK
    QString info() const;

    // Returns uncompressed file in a byte array. Return values >0 indicate an error.
    // 0: bData holds the payload (expanded when the file is compressed); above 0: a file
    // error number, with "Error <number> <description>" in info; below 0: zlib's code.
    std::int32_t readFile(const QString& fName, std::vector<std::uint8_t>& bData);

private:
    friend struct detail::sfModelAccess;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace orvix
