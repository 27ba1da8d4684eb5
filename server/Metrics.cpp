#include "server/Metrics.h"

#include <cstdio>

namespace lbserver {

namespace {

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string Bound(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

Metrics::Metrics() {
    Help("loopburst_http_requests_total", "counter", "HTTP requests answered, by route and status");
    Help("loopburst_http_request_seconds", "histogram", "Time from a request's last byte to its answer");
}

void Metrics::Help(const std::string& name, const std::string& type, const std::string& help) {
    std::lock_guard<std::mutex> lock(_mutex);
    _help[name] = {type, help};
}

void Metrics::Request(const std::string& route, int status, double seconds) {
    std::string labels = "route=\"" + route + "\",code=\"" + std::to_string(status) + "\"";
    std::lock_guard<std::mutex> lock(_mutex);
    _counters["loopburst_http_requests_total"][labels] += 1;
    Histogram& h = _latency[route];
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i]) ++h.counts[i];
    ++h.count;
    h.sum += seconds;
}

void Metrics::Add(const std::string& name, const std::string& labels, double by) {
    std::lock_guard<std::mutex> lock(_mutex);
    _counters[name][labels] += by;
}

void Metrics::Gauge(const std::string& name, const std::string& help, std::function<double()> read) {
    std::lock_guard<std::mutex> lock(_mutex);
    _gauges.emplace_back(name, help, std::move(read));
}

std::string Metrics::Text() const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::string out;
    for (const auto& [name, series] : _counters) {
        auto help = _help.find(name);
        if (help != _help.end())
            out += "# HELP " + name + " " + help->second.second + "\n# TYPE " + name + " " +
                   help->second.first + "\n";
        for (const auto& [labels, value] : series)
            out += name + (labels.empty() ? "" : "{" + labels + "}") + " " + Number(value) + "\n";
    }
    out += "# HELP loopburst_http_request_seconds Time from a request's last byte to its answer\n";
    out += "# TYPE loopburst_http_request_seconds histogram\n";
    for (const auto& [route, h] : _latency) {
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            out += "loopburst_http_request_seconds_bucket{route=\"" + route + "\",le=\"" +
                   Bound(kBuckets[i]) + "\"} " + std::to_string(h.counts[i]) + "\n";
        out += "loopburst_http_request_seconds_bucket{route=\"" + route + "\",le=\"+Inf\"} " +
               std::to_string(h.count) + "\n";
        out += "loopburst_http_request_seconds_sum{route=\"" + route + "\"} " + Number(h.sum) + "\n";
        out +=
            "loopburst_http_request_seconds_count{route=\"" + route + "\"} " + std::to_string(h.count) + "\n";
    }
    for (const auto& [name, help, read] : _gauges)
        out += "# HELP " + name + " " + help + "\n# TYPE " + name + " gauge\n" + name + " " + Number(read()) +
               "\n";
    return out;
}

}  // namespace lbserver
