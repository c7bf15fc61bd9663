#include "thematic/engine/analysis.h"

#include <gtest/gtest.h>

#include <limits>

namespace tebin {
namespace {

ProgressiveAnalysis Layer(double start, double end, uint16_t steps) {
  ProgressiveAnalysis r;
  r.Attribute = 1;
  r.StartValue = start;
  r.EndValue = end;
  r.Steps = steps;
  r.Colors.assign(steps, 0);
  return r;
}

TEST(AnalysisTest, ProgressiveStepsOfATableOfValues) {
  const ProgressiveAnalysis two = Layer(0, 1000, 2);
  const ProgressiveAnalysis four = Layer(100, 500, 4);
  struct Row {
    const ProgressiveAnalysis* layer;
    double v;
    int step;
  } rows[] = {
      {&two, 2500, 1}, {&two, 499.9, 0}, {&two, -5, 0},  {&two, 500, 1},  {&two, 1000, 1}, {&two, 0, 0},
      {&four, 99, 0},  {&four, 100, 0},  {&four, 199, 0}, {&four, 200, 1}, {&four, 350, 2}, {&four, 499.99, 3},
      {&four, 500, 3}, {&four, 1e300, 3},
  };
  for (const Row& r : rows) EXPECT_EQ(ProgressiveStep(*r.layer, r.v), r.step) << r.v;
}

TEST(AnalysisTest, EqualOrReversedBoundsNeverDivideByZero) {
  const ProgressiveAnalysis equal = Layer(50, 50, 3);
  EXPECT_EQ(ProgressiveStep(equal, 49), 0);
  EXPECT_EQ(ProgressiveStep(equal, 50), 2);
  EXPECT_EQ(ProgressiveStep(equal, 51), 2);
  const ProgressiveAnalysis reversed = Layer(100, 0, 3);
  EXPECT_EQ(ProgressiveStep(reversed, 50), 0);
  EXPECT_EQ(ProgressiveStep(reversed, 150), 2);
}

TEST(AnalysisTest, NoStepsGivesNoClass) { EXPECT_EQ(ProgressiveStep(Layer(0, 10, 0), 5), -1); }

TEST(AnalysisTest, AllEqualValuesFallInOneStep) {
  const ProgressiveAnalysis layer = Layer(0, 1000, 5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ProgressiveStep(layer, 420), 2);
}

TEST(AnalysisTest, AttributeTextsParseAsNumbersOrNothing) {
  EXPECT_EQ(ParseAttributeValue("12.5"), 12.5);
  EXPECT_EQ(ParseAttributeValue("  -3"), -3);
  EXPECT_EQ(ParseAttributeValue("7 abitanti"), 7);
  EXPECT_FALSE(ParseAttributeValue(""));
  EXPECT_FALSE(ParseAttributeValue("n.d."));
  EXPECT_FALSE(ParseAttributeValue("inf"));
  EXPECT_FALSE(ParseAttributeValue("nan"));
}

TEST(AnalysisTest, DotCounts) {
  EXPECT_EQ(DotCount(9, 10), 0);
  EXPECT_EQ(DotCount(35, 10), 3);
  EXPECT_EQ(DotCount(-35, 10), 0);
  EXPECT_EQ(DotCount(35, 0), 0);
  EXPECT_EQ(DotCount(35, -1), 0);
  EXPECT_EQ(DotCount(1e12, 1), kMaxDots);
  EXPECT_EQ(DotCount(35, std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(AnalysisTest, CircleRadii) {
  EXPECT_EQ(CircleRadius(5000, 10), 125);  // 250 capped
  EXPECT_EQ(CircleRadius(100, 10), 5);
  EXPECT_EQ(CircleRadius(19, 10), 0);      // below 1 pixel
  EXPECT_EQ(CircleRadius(20, 10), 1);
  EXPECT_EQ(CircleRadius(100, 0), 0);
  EXPECT_EQ(CircleRadius(-100, 10), 0);
}

TEST(AnalysisTest, GeneratorIsTheCLibraryOne) {
  DotRandom r(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
}

TEST(AnalysisTest, SplitLabelLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLabel("Lido Adriano Nord"), (V{"Lido Adriano", "Nord"}));
  EXPECT_EQ(SplitLabel("Lido Adriano Est"), (V{"Lido Adriano Est"}));
  EXPECT_EQ(SplitLabel("Villa San Giovanni"), (V{"Villa", "San Giovanni"}));
  EXPECT_EQ(SplitLabel("Roma"), (V{"Roma"}));
  EXPECT_EQ(SplitLabel("Reggio  Emilia"), (V{"Reggio"}));
  EXPECT_EQ(SplitLabel(" Bari"), V{});
  EXPECT_EQ(SplitLabel(""), V{});
}

}  // namespace
}  // namespace tebin
