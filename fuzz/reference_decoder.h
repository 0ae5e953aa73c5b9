// The stream's definition executed literally: one control bit at a time,
// a word loaded when its first bit is needed, every match copied one byte
// at a time, every access checked. Slow on purpose; the fuzz harness holds
// the real decoder to it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

// Decodes one stream into a byte vector, taking control bits from 32-bit little-endian words and
// whole bytes from the same input position. decode loops over literals and copies until the end
// marker or a failure, while bit, bits and byte advance the input and copy appends to the output.
// Words and bytes interleave, so the order of these reads is part of the format. A failure still
// returns the output and position reached. The state is never rewound, so an object serves for one
// run.
struct ReferenceDecode {
    bool ok = false;
    std::vector<uint8_t> output;
    size_t consumed = 0;
};

class ReferenceDecoder {
  public:
    ReferenceDecoder(const uint8_t* in, size_t length, size_t capacity)
        : in_(in), length_(length), capacity_(capacity) {}

    ReferenceDecode run() {
        ReferenceDecode r;
        r.ok = decode();
        r.output = out_;
        r.consumed = pos_;
        return r;
    }

  private:
    bool bit(unsigned& b) {
        if (left_ == 0) {
            if (length_ - pos_ < 4) return false;
            word_ = 0;
            for (int i = 0; i < 4; ++i) word_ |= uint32_t(in_[pos_ + i]) << (8 * i);
            pos_ += 4;
            left_ = 32;
        }
        // Bits leave the word from the top down: the bytes 01 00 00 80 load as 0x80000001, whose
        // first bit is 1.
        b = (word_ >> (left_ - 1)) & 1;
        --left_;
        return true;
    }

    bool bits(unsigned count, uint32_t& value) {
        value = 0;
        for (unsigned i = 0; i < count; ++i) {
            unsigned b;
            if (!bit(b)) return false;
            // The first bit read becomes the highest, so 1, 0, 1 gives 5.
            value = (value << 1) | b;
        }
        return true;
    }

    bool byte(uint32_t& value) {
        if (pos_ == length_) return false;
        value = in_[pos_++];
        return true;
    }

    bool copy(size_t distance, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            // Checked for each byte because the output grows during the copy. A distance shorter
            // than the length repeats fresh bytes: distance 1 and length 3 after "A" append "AAA".
            if (distance > out_.size() || out_.size() == capacity_) return false;
            out_.push_back(out_[out_.size() - distance]);
        }
        return true;
    }

    bool decode() {
        for (;;) {
            unsigned b;
            uint32_t v, x;
            if (!bit(b)) return false;
            if (b) {
                if (!byte(v) || out_.size() == capacity_) return false;
                out_.push_back(uint8_t(v));
                continue;
            }
            if (!bit(b)) return false;
            if (b) {
                // The bit must be read before the byte, since reading it may load a word and move
                // pos_.
                if (!bit(b) || !byte(v)) return false;
                if (b == 0) {
                    if (!copy(v + 1, 2)) return false;
                    continue;
                }
                if (!bits(3, x)) return false;
                v = 256 + 8 * v + x;
                // 2303 is the largest value this form can hold (256 + 8 * 255 + 7), and it ends
                // the stream instead of naming a distance.
                if (v == 2303) return true;
                if (!copy(v + 1, 2)) return false;
                continue;
            }
            // Distance code: up to four selecting bits.
            static const uint32_t kBase[5] = {0, 512, 1024, 2048, 4096};
            static const unsigned kExtra[5] = {1, 1, 2, 3, 4};
            unsigned band = 0;
            for (; band < 4; ++band) {
                if (!bit(b)) return false;
                if (b) break;
            }
            if (!byte(v) || !bits(kExtra[band], x)) return false;
            // The bands join without gaps and cover distances 1 to 8192. Band 2 with byte 3 and
            // extra bits 01 gives 1024 + 12 + 1 + 1 = 1038.
            size_t distance = kBase[band] + (v << kExtra[band]) + x + 1;
            // Length code: up to five selecting bits.
            static const uint32_t kLengthBase[5] = {3, 4, 5, 7, 11};
            static const unsigned kLengthExtra[5] = {0, 0, 1, 2, 4};
            // Counts the zero bits before a one. Codes 0 to 4 cover lengths 3 to 26; five zeros
            // need no closing one and take a byte for 27 to 282.
            unsigned code = 0;
            for (; code < 5; ++code) {
                if (!bit(b)) return false;
                if (b) break;
            }
            size_t length;
            if (code == 5) {
                if (!byte(v)) return false;
                length = 27 + v;
            } else {
                if (!bits(kLengthExtra[code], x)) return false;
                length = kLengthBase[code] + x;
            }
            if (!copy(distance, length)) return false;
        }
    }

    const uint8_t* in_;
    size_t length_;
    size_t capacity_;
    size_t pos_ = 0;
    uint32_t word_ = 0;
    unsigned left_ = 0;
    std::vector<uint8_t> out_;
};
