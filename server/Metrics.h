#pragma once
// Counters, gauges and one latency histogram, written in Prometheus' text format for GET /metrics.
// Labels are fixed route templates and outcomes, never ids, so the series stay few.
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lbserver {

class Metrics {
public:
    Metrics();
    void Request(const std::string& route, int status, double seconds);
    void Add(const std::string& name, const std::string& labels, double by = 1);
    void Gauge(const std::string& name, const std::string& help, std::function<double()> read);
    void Help(const std::string& name, const std::string& type, const std::string& help);
    std::string Text() const;

private:
    static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1,    2.5};
    struct Histogram {
        std::array<uint64_t, kBuckets.size()> counts{};
        uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex _mutex;
    std::map<std::string, std::map<std::string, double>> _counters;    // name -> labels -> value
    std::map<std::string, Histogram> _latency;                         // route -> histogram
    std::map<std::string, std::pair<std::string, std::string>> _help;  // name -> type, text
    std::vector<std::tuple<std::string, std::string, std::function<double()>>> _gauges;
};

}  // namespace lbserver
