/*
 * Checks that the dense block and the sparse map together behave as one array of 8784 day places,
 * each -1.0 until set. Further tests cover creating again, memory use, index errors, moves and
 * sizes that are empty or too large.
 */
#include "series/daily_series.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/run_end.h"

namespace zarvo::series {
namespace {

TEST(DailySeries, BehavesAsTheWholeArrayPresetToMissing) {
  DailySeries s;
  ASSERT_TRUE(s.create(3, 2));
  for (int d : {1, 366, 367, 5000, 8784}) EXPECT_EQ(s.get(3, d, 2), -1.0f) << d;
  s.set(2, 374, 1, 12.5f);  // 1985/12/40 lands past 366
  s.set(2, 8784, 2, 0.0f);
  s.set(2, 10, 1, 3.0f);
  // The same day of another lake or year must stay missing, so the sparse keys have to keep all
  // three indices apart.
  EXPECT_EQ(s.get(2, 374, 1), 12.5f);
  EXPECT_EQ(s.get(2, 374, 2), -1.0f);
  EXPECT_EQ(s.get(3, 374, 1), -1.0f);
  EXPECT_EQ(s.get(2, 8784, 2), 0.0f);
  EXPECT_EQ(s.days(2, 1)[9], 3.0f);
  // Day 10 is held densely, and the reads of unset days above added no entries to the map.
  EXPECT_EQ(s.sparse_places(), 2u);
}

TEST(DailySeries, ALargeSeriesIsMissingToItsLastPlaceAndAgainWhenCreatedAgain) {
  // 88 MB, never passed over before the values come in; created again, it
  // is missing everywhere again.
  DailySeries s;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(s.create(60, 999));
    int64_t wrong = 0;
    for (int64_t iy = 1; iy <= 60; ++iy)
      for (int32_t k = 1; k <= 999; ++k) {
        const ConstDays days = s.days(iy, k);
        for (int d = 0; d < 366; ++d) wrong += days[d] != -1.0f;
      }
    EXPECT_EQ(wrong, 0) << "round " << round;
    // Leaves 60 scattered values, up to day 61 of lake 961, which the second round would count if
    // create() kept old memory.
    for (int64_t iy = 1; iy <= 60; ++iy)
      s.set(iy, 1 + static_cast<int>(iy), 1 + static_cast<int32_t>(iy * 16), 2.0f);
  }
}

TEST(DailySeries, HoldsThreeHundredSixtySixDensePlacesPerYearAndLake) {
  DailySeries s;
  ASSERT_TRUE(s.create(100, 30));
  EXPECT_EQ(s.dense_places(), 100u * 30u * 366u);  // not 8784 per year and lake
  // Days 367, 768 and so on to 8387 make 21 stored values, none of which may enlarge the dense
  // block.
  for (int d = 367; d <= DailySeries::kDayPlaces; d += 401) s.set(100, d, 30, 1.0f);
  EXPECT_EQ(s.dense_places(), 100u * 30u * 366u);
  EXPECT_EQ(s.sparse_places(), 21u);
}

TEST(DailySeries, IndexOutOfRangeNamesTheArray) {
  DailySeries s;
  ASSERT_TRUE(s.create(1, 1));
  for (auto [iy, d, k] :
       {std::tuple{1, 0, 1}, std::tuple{1, 8785, 1}, std::tuple{2, 1, 1}, std::tuple{1, 1, 0}}) {
    try {
      s.get(iy, d, k);
      ADD_FAILURE() << iy << " " << d << " " << k;
    } catch (const RunEnd& e) {
      EXPECT_EQ(e.status, 2);
      // rfind from position 0 can match only there, so this is a prefix test.
      EXPECT_EQ(e.text.rfind("zarvo: OUTARRAY: index (", 0), 0u) << e.text;
    }
  }
}

TEST(DailySeries, MovesItsValuesAndLeavesTheOtherEmpty) {
  DailySeries a;
  ASSERT_TRUE(a.create(2, 3));
  a.set(2, 10, 3, 4.5f);
  a.set(1, 400, 2, 7.0f);
  const void* dense = a.days(1, 1).memory();
  DailySeries b(std::move(a));
  EXPECT_EQ(b.days(1, 1).memory(), dense);  // the same memory, not a copy
  EXPECT_EQ(b.get(2, 10, 3), 4.5f);
  EXPECT_EQ(b.get(1, 400, 2), 7.0f);
  EXPECT_EQ(a.years(), 0);
  EXPECT_EQ(a.dense_places() + a.sparse_places(), 0u);
  DailySeries c;
  ASSERT_TRUE(c.create(1, 1));
  c = std::move(b);  // c's own block is given back
  EXPECT_EQ(c.lakes(), 3);
  EXPECT_EQ(c.get(1, 400, 2), 7.0f);
  // The last place of the moved block, index 2195 of 2196: it is reached only if the sizes moved
  // along with the memory.
  EXPECT_EQ(c.get(2, 366, 3), -1.0f);
  EXPECT_EQ(b.lakes(), 0);
  // Moves into a series already emptied by a move, whose null block must not be unmapped.
  b = std::move(c);
  EXPECT_EQ(b.get(2, 10, 3), 4.5f);
}

TEST(DailySeries, EmptyAndImpossibleSizes) {
  DailySeries s;
  EXPECT_TRUE(s.create(0, 300));  // the last year before the first
  EXPECT_TRUE(s.create(-5, 300));
  EXPECT_EQ(s.years(), 0);
  // About 1.46e15 bytes: this fits in 64 bits, so it is refused for want of memory and not by
  // saturation.
  EXPECT_FALSE(s.create(2000000000, 500));
  EXPECT_EQ(DailySeries::dense_bytes(int64_t{1} << 62, 999), UINT64_MAX);
}

}  // namespace
}  // namespace zarvo::series
