// Surfaces over lent memory: drawn in place, never freed, not shared by copies.
#include "platform/surface.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(Surface, LentMemoryIsUsedInPlaceAndNeverFreed) {
    std::vector<std::uint32_t> memory(12, 7);  // the lender's
    {
        pf::Surface lent(4, 3, memory.data(), pf::Argb(255, 0, 0, 0));
        EXPECT_EQ(lent.pixels.data(), memory.data());
        EXPECT_EQ(memory[11], pf::Argb(255, 0, 0, 0));
        lent.At(1, 2) = 5;
        EXPECT_EQ(memory[9], 5u);

        // Copies own their pixels, by construction and by assignment.
        pf::Surface copy = lent;
        pf::Surface assigned(4, 3);
        assigned = lent;
        for (const pf::Surface* s : {&copy, &assigned}) {
            EXPECT_NE(s->pixels.data(), memory.data());
            EXPECT_EQ(s->pixels, lent.pixels);
        }

        // A swap (a benchmark lending its target to the window) and a move take it along.
        pf::Surface other(4, 3, 1u);
        std::swap(lent, other);
        EXPECT_EQ(other.pixels.data(), memory.data());
        EXPECT_EQ(lent.pixels[0], 1u);
        std::swap(lent, other);
        pf::Surface moved = std::move(lent);
        EXPECT_EQ(moved.pixels.data(), memory.data());

        // Grown past the lent size: the heap, the lent memory left as it was.
        moved.pixels.resize(20, 0);
        EXPECT_NE(moved.pixels.data(), memory.data());
        EXPECT_EQ(moved.pixels[9], 5u);
    }  // nothing gave the lender's memory to the heap (the sanitizer build checks that)
    EXPECT_EQ(memory[9], 5u);
}

}  // namespace
