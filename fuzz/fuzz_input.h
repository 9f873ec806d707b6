#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads fixed-size little-endian fields from the front of a fuzz input;
// past its end every field reads as zero, so any input is a valid one.
class FuzzInput {
public:
    FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    template <class T>
    T take()
    {
        T value{};
        const size_t n = size_ < sizeof(T) ? size_ : sizeof(T);
        std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }

    bool empty() const { return size_ == 0; }
    size_t remaining() const { return size_; }

private:
    const uint8_t *data_;
    size_t size_;
};

// A field written the way FuzzInput reads it (the seed generator's side).
template <class T, class Bytes>
void put_field(Bytes &out, T value)
{
    unsigned char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.insert(out.end(), raw, raw + sizeof(T));
}
