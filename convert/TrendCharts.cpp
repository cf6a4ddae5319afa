/*
 * Draws line charts as SVG markup, with a matching legend and a table of the same numbers. Every
 * series shares one value axis whose top comes from AxisTop, and the same TPlot maps point indexes
 * and values into the fixed drawing units. KeepLargestSeries can trim the series before drawing.
 * ChartDescription supplies the text that ChartSvg puts in the drawing's desc element. SeriesClass
 * gives a series the same class in the drawing and in the legend.
 */
#include "convert/TrendCharts.h"

#include <algorithm>
#include <cstdio>

#include "template/Primitives.h"

namespace {

// The drawing's own units; it scales to the width it is given.
constexpr double kWidth = 360, kHeight = 200;
// The margins leave the plot area at x 44 to 348 and y 12 to 166, with room on the left for value
// labels and below for point labels.
constexpr double kLeft = 44, kRight = 12, kTop = 12, kBottom = 34;
constexpr int kTicks = 4;  // intervals of the value axis

// The top of the value axis: kTicks steps of 1, 2 or 5 times a power of
// ten, at least the largest value.
long long AxisTop(long long largest) {
  // For example, a largest value of 37 tries 4, 8 and 20 with power 1, then 40 with power 10,
  // giving ticks 0, 10, 20, 30, 40. A largest value of 0 or -1 gives 4, so Top is never zero when
  // Y divides by it.
  long long power = 1;
  for (;;) {
    for (const long long step : {power, 2 * power, 5 * power})
      if (step * kTicks >= largest) return step * kTicks;
    power *= 10;
  }
}

// One decimal, with a trailing ".0" dropped: 44.0 gives "44" and 12.5 stays "12.5".
std::string Coord(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  std::string s = text;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// SeriesMarks and ChartLegend both use this class, so a series' line and its legend swatch carry
// the same class.
std::string SeriesClass(size_t s) { return "s" + std::to_string(s); }

// Gives -1 when the series has no value at all, which is how KeepLargestSeries spots empty series.
long long Largest(const TChartSeries& series) {
  long long largest = -1;
  for (const auto& v : series.Values)
    if (v) largest = std::max(largest, *v);
  return largest;
}

struct TPlot {
  size_t Points;
  long long Top;
  // A single point sits at the left edge. Otherwise the first point is at 44, the last at 348, and
  // the rest are spaced evenly between them.
  double X(size_t i) const {
    return Points < 2 ? kLeft : kLeft + (kWidth - kLeft - kRight) * static_cast<double>(i) / static_cast<double>(Points - 1);
  }
  double Y(long long v) const {
    // Value 0 maps to 166 and Top maps to 12, so higher values are drawn higher.
    return kTop + (kHeight - kTop - kBottom) * (1.0 - static_cast<double>(v) / static_cast<double>(Top));
  }
};

std::string Text(double x, double y, const char* anchor, const std::string& text) {
  return "<text x=\"" + Coord(x) + "\" y=\"" + Coord(y) + "\" text-anchor=\"" + anchor + "\">" + EscapeRaw(text) +
         "</text>";
}

// The line of a series: points with a value joined across the points
// without one; a dot on each point when they are few, and on a point that
// stands alone.
std::string SeriesMarks(const TChartSeries& series, size_t index, const TPlot& plot) {
  std::string path, dots;
  size_t counted = 0;
  for (const auto& v : series.Values) counted += v ? 1 : 0;
  // With 31 points or fewer every value gets a dot. A series with a single value always gets one,
  // since it has no line.
  const bool dotted = plot.Points <= 31 || counted == 1;
  for (size_t i = 0; i < series.Values.size(); ++i) {
    if (!series.Values[i]) continue;
    const std::string x = Coord(plot.X(i)), y = Coord(plot.Y(*series.Values[i]));
    path += (path.empty() ? "M" : "L") + x + " " + y;
    if (dotted) dots += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"2.5\"/>";
  }
  const std::string cls = SeriesClass(index);
  std::string out;
  // A line needs at least two values.
  if (counted > 1) out += "<path class=\"" + cls + "\" fill=\"none\" d=\"" + path + "\"/>";
  if (!dots.empty()) out += "<g class=\"" + cls + "\">" + dots + "</g>";
  return out;
}

}  // namespace

bool KeepLargestSeries(TChart& chart) {
  std::vector<TChartSeries>& all = chart.Series;
  // Empty series are removed first. The function returns false when no more than kMaxChartSeries
  // remain, even if some were removed.
  all.erase(std::remove_if(all.begin(), all.end(), [](const TChartSeries& s) { return Largest(s) < 0; }), all.end());
  if (all.size() <= kMaxChartSeries) return false;
  std::vector<long long> largest;
  for (const TChartSeries& s : all) largest.push_back(Largest(s));
  std::vector<long long> sorted = largest;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  // Example with a maximum of 3 and largest values 5, 9, 5, 7, 5: sorted they are 9, 7, 5, 5, 5,
  // so bar is 5 and above is 2. The series with 9 and 7 are kept, plus the first 5, and the order
  // is unchanged.
  const long long bar = sorted[kMaxChartSeries - 1];
  // Those above the bar, then those at it in their order until there are enough.
  size_t above = static_cast<size_t>(std::count_if(largest.begin(), largest.end(), [bar](long long v) { return v > bar; }));
  std::vector<TChartSeries> kept;
  for (size_t i = 0; i < all.size(); ++i) {
    if (largest[i] > bar || (largest[i] == bar && above < kMaxChartSeries)) {
      if (largest[i] == bar) ++above;
      kept.push_back(std::move(all[i]));
    }
  }
  all = std::move(kept);
  return true;
}

size_t CountedPoints(const TChart& chart) {
  size_t counted = 0;
  for (size_t i = 0; i < chart.Points.size(); ++i)
    for (const TChartSeries& s : chart.Series)
      if (i < s.Values.size() && s.Values[i]) {
        ++counted;
        break;
      }
  return counted;
}

std::string ChartSvg(const TChart& chart) {
  long long largest = 0;
  for (const TChartSeries& s : chart.Series) largest = std::max(largest, Largest(s));
  // Top comes from the largest value over all series, so they share one scale.
  const TPlot plot{chart.Points.size(), AxisTop(largest)};
  const std::string title = chart.Id + "t", desc = chart.Id + "d";
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + Coord(kWidth) + " " + Coord(kHeight) +
                    "\" role=\"img\" aria-labelledby=\"" + title + " " + desc + "\">";
  svg += "<title id=\"" + title + "\">" + EscapeRaw(chart.Title) + "</title>";
  svg += "<desc id=\"" + desc + "\">" + EscapeRaw(ChartDescription(chart)) + "</desc>";
  // The value axis: its grid and labels.
  std::string grid, labels;
  for (int t = 0; t <= kTicks; ++t) {
    // Top is a multiple of kTicks, so the division is exact.
    const long long value = plot.Top / kTicks * t;
    const double y = plot.Y(value);
    grid += "M" + Coord(kLeft) + " " + Coord(y) + "H" + Coord(kWidth - kRight);
    labels += Text(kLeft - 4, y + 4, "end", std::to_string(value));
  }
  svg += "<path class=\"grid\" d=\"" + grid + "\"/>";
  svg += "<g class=\"axis\">" + labels;
  // The points' axis: first, middle and last label.
  const size_t n = chart.Points.size();
  const double baseline = kHeight - kBottom + 16;
  // A lone point's label is centred. Otherwise the outer labels are anchored inward so they stay
  // within the drawing.
  if (n > 0) svg += Text(plot.X(0), baseline, n > 1 ? "start" : "middle", chart.Points.front());
  if (n > 2) svg += Text(plot.X(n / 2), baseline, "middle", chart.Points[n / 2]);
  if (n > 1) svg += Text(plot.X(n - 1), baseline, "end", chart.Points.back());
  svg += "</g>";
  for (size_t s = 0; s < chart.Series.size(); ++s) svg += SeriesMarks(chart.Series[s], s, plot);
  return svg + "</svg>";
}

std::string ChartLegend(const TChart& chart) {
  std::string out = "<ul class=\"legend\">";
  for (size_t s = 0; s < chart.Series.size(); ++s)
    out += "<li><span class=\"sw " + SeriesClass(s) + "\" aria-hidden=\"true\">&#9632;</span>" +
           EscapeRaw(chart.Series[s].Name) + "</li>";
  return out + "</ul>";
}

std::string ChartTable(const TChart& chart) {
  std::string out = "<table class=\"list num\"><caption>" + EscapeRaw(chart.Title) + "</caption><tr><th scope=\"col\">" +
                    EscapeRaw(chart.PointHeading) + "</th>";
  for (const TChartSeries& s : chart.Series) out += "<th scope=\"col\">" + EscapeRaw(s.Name) + "</th>";
  out += "</tr>";
  // Rows run from the last point back to the first. A row with no value in any series is left out.
  // A series shorter than Points gives empty cells.
  for (size_t i = chart.Points.size(); i-- > 0;) {
    std::string cells;
    bool any = false;
    for (const TChartSeries& s : chart.Series) {
      const bool has = i < s.Values.size() && s.Values[i];
      any = any || has;
      cells += "<td>" + (has ? std::to_string(*s.Values[i]) : std::string()) + "</td>";
    }
    if (any) out += "<tr><th scope=\"row\">" + EscapeRaw(chart.Points[i]) + "</th>" + cells + "</tr>";
  }
  return out + "</table>";
}

// For example: "From A to B. Name: 3 at first, 5 at the end, lowest 2, highest 7." Series with no
// values are skipped.
std::string ChartDescription(const TChart& chart) {
  std::string out;
  if (!chart.Points.empty()) out = "From " + chart.Points.front() + " to " + chart.Points.back() + ".";
  for (const TChartSeries& s : chart.Series) {
    std::optional<long long> first, last, low, high;
    for (const auto& v : s.Values) {
      if (!v) continue;
      if (!first) first = v;
      last = v;
      low = low ? std::min(*low, *v) : *v;
      high = high ? std::max(*high, *v) : *v;
    }
    if (!first) continue;
    out += " " + s.Name + ": " + std::to_string(*first) + " at first, " + std::to_string(*last) + " at the end";
    // A series whose values are all equal ends right after its last value.
    out += *low == *high ? "." : ", lowest " + std::to_string(*low) + ", highest " + std::to_string(*high) + ".";
  }
  return out;
}
