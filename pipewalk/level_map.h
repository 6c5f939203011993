// The level grid: 12 columns by 8 rows of cell values, indexed [column, row]
// and stored column after column (cell [j, i] is byte 8j + i).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

namespace pipewalk {

class LevelMap {
  public:
    static constexpr int kColumns = 12;
    static constexpr int kRows = 8;

    // Cell values.
    static constexpr std::uint8_t kHole = 0;
    static constexpr std::uint8_t kPipe = 1;
    static constexpr std::uint8_t kLeftExit = 2;   // the piece left of a hole, and column 11
    static constexpr std::uint8_t kRightExit = 3;  // the piece right of a hole, and column 0

    std::uint8_t& operator()(int column, int row) { return bytes_[Index(column, row)]; }
    std::uint8_t operator()(int column, int row) const { return bytes_[Index(column, row)]; }

    // The 96 bytes in storage order.
    const std::array<std::uint8_t, kColumns * kRows>& Bytes() const { return bytes_; }

  private:
    static std::size_t Index(int column, int row) {
        if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
            throw std::out_of_range("level cell outside the 12 x 8 grid");
        return static_cast<std::size_t>(column) * kRows + static_cast<std::size_t>(row);
    }

    std::array<std::uint8_t, kColumns * kRows> bytes_{};
};

}  // namespace pipewalk
