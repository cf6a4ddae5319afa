// The overview's charts: what the drawing, its description and its table
// say of a few series, with points that were not counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/TrendCharts.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TChart Computers() {
  // Four days; the second was not counted.
  return {"c1", "Computers, last 4 days", "Day", {"13.12.2026", "14.12.2026", "15.12.2026", "16.12.2026"},
          {{"Computers", {3, std::nullopt, 4, 5}}, {"Reported <30 days", {1, std::nullopt, 2, 2}}}};
}

TEST(TrendChartTest, TheDrawingHasItsNameDescriptionAxesAndOneLineASeries) {
  const std::string svg = ChartSvg(Computers());
  EXPECT_EQ(svg.rfind("<svg class=\"chart\" viewBox=\"0 0 360 200\" role=\"img\" aria-labelledby=\"c1t c1d\">", 0), 0u);
  EXPECT_NE(svg.find("<title id=\"c1t\">Computers, last 4 days</title>"), std::string::npos);
  EXPECT_NE(svg.find("<desc id=\"c1d\">From 13.12.2026 to 16.12.2026. Computers: 3 at first, 5 at the end, lowest 3, "
                     "highest 5. Reported &lt;30 days: 1 at first, 2 at the end, lowest 1, highest 2.</desc>"),
            std::string::npos);
  // The value axis runs to 8 in steps of 2; the points' axis names the
  // first, a middle and the last point.
  for (const char* label : {">0<", ">2<", ">4<", ">6<", ">8<", ">13.12.2026<", ">15.12.2026<", ">16.12.2026<"})
    EXPECT_NE(svg.find(label), std::string::npos) << label;
  // A line a series, across the day not counted: three points, two steps.
  EXPECT_EQ(Count(svg, "<path class=\"s0\""), 1u);
  EXPECT_EQ(Count(svg, "<path class=\"s1\""), 1u);
  const size_t line = svg.find("<path class=\"s0\"");
  const std::string path = svg.substr(line, svg.find("/>", line) - line);
  EXPECT_EQ(Count(path, "L"), 2u) << path;
  EXPECT_EQ(Count(svg, "<circle"), 6u);  // few points: each has a dot
}

TEST(TrendChartTest, TheTableListsTheCountedPointsNewestFirst) {
  const std::string table = ChartTable(Computers());
  EXPECT_EQ(table,
            "<table class=\"list num\"><caption>Computers, last 4 days</caption><tr><th scope=\"col\">Day</th>"
            "<th scope=\"col\">Computers</th><th scope=\"col\">Reported &lt;30 days</th></tr>"
            "<tr><th scope=\"row\">16.12.2026</th><td>5</td><td>2</td></tr>"
            "<tr><th scope=\"row\">15.12.2026</th><td>4</td><td>2</td></tr>"
            "<tr><th scope=\"row\">13.12.2026</th><td>3</td><td>1</td></tr></table>");
  EXPECT_EQ(ChartLegend(Computers()),
            "<ul class=\"legend\"><li><span class=\"sw s0\" aria-hidden=\"true\">&#9632;</span>Computers</li>"
            "<li><span class=\"sw s1\" aria-hidden=\"true\">&#9632;</span>Reported &lt;30 days</li></ul>");
  EXPECT_EQ(CountedPoints(Computers()), 3u);
}

TEST(TrendChartTest, ALoneCountIsADotAndManySeriesAreCutToTheLargest) {
  TChart chart{"c2", "Titles", "Day", {"1", "2", "3"}, {}};
  for (int s = 0; s < 11; ++s)
    chart.Series.push_back({"t" + std::to_string(s), {std::nullopt, s == 10 ? std::nullopt : std::optional<long long>(s), std::nullopt}});
  EXPECT_TRUE(KeepLargestSeries(chart));
  ASSERT_EQ(chart.Series.size(), kMaxChartSeries);
  EXPECT_EQ(chart.Series.front().Name, "t2");  // t10 had no value; t0 and t1 were the smallest
  EXPECT_EQ(chart.Series.back().Name, "t9");
  const std::string svg = ChartSvg(chart);
  EXPECT_EQ(Count(svg, "<path class=\"s"), 0u);  // one point each: no line
  EXPECT_EQ(Count(svg, "<circle"), kMaxChartSeries);

  // A large count gets an axis of round steps above it.
  TChart big{"c3", "Big", "Day", {"a", "b"}, {{"n", {9800, 10001}}}};
  EXPECT_FALSE(KeepLargestSeries(big));
  const std::string axis = ChartSvg(big);
  EXPECT_NE(axis.find(">20000<"), std::string::npos);
  EXPECT_NE(axis.find(">5000<"), std::string::npos);
}

}  // namespace
