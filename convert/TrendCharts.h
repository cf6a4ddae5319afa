#pragma once
// Line charts as inline SVG, for pages that must work from file:// with no
// script and no file of anyone else: a few series over a row of points
// (days or months), with the axes labelled, a title and a description for
// screen readers, and the same numbers as a table. The series take the
// classes s0..s7 of the page's style sheet (colour and dash).
#include <optional>
#include <string>
#include <vector>

struct TChartSeries {
  std::string Name;  // windows-1251, not escaped
  std::vector<std::optional<long long>> Values;  // one per point; none where nothing was counted
};

struct TChart {
  std::string Id;     // unique in the page: the ids of its title and description
  std::string Title;  // "Computers, last 90 days" (not escaped)
  std::string PointHeading;  // the table's first column: "Day", "Month"
  std::vector<std::string> Points;  // the label of each point, oldest first: "16.12.2026", "12.2026"
  std::vector<TChartSeries> Series;
};

// At most this many series are drawn (and tabled): those with the largest
// values; the page's style has a class for each.
constexpr size_t kMaxChartSeries = 8;
// Keeps the kMaxChartSeries series with the largest values (in their
// order) and drops series that have no value at all; true when some were cut.
bool KeepLargestSeries(TChart& chart);

// How many points have a value in some series.
size_t CountedPoints(const TChart& chart);
// The chart as an <svg> element (role img, title and description), meant
// for at least two counted points.
std::string ChartSvg(const TChart& chart);
// The series' names with their class, for a legend: a square in the
// series' colour and the name, "<li><span class="sw s0" ...>&#9632;</span>Computers</li>"...
std::string ChartLegend(const TChart& chart);
// The numbers as a table, newest point first, points without a value left out.
std::string ChartTable(const TChart& chart);
// A sentence per series: from which value to which, lowest and highest.
std::string ChartDescription(const TChart& chart);
