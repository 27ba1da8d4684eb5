// Helpers of bench/server/run: what a load test of loopburst-server needs and wrk cannot do.
//   lb_server_bench verify LOG SECONDS          rounds replayed a second on one core
//   lb_server_bench daily-seed SECRET_FILE      today's daily seed under that secret
//   lb_server_bench hold PORT PATH CONNECTIONS RATE SECONDS
//       CONNECTIONS keep-alive connections held open, each sending GET PATH RATE times a second on a
//       fixed schedule (latency counted from when a request was due, so a stall is not hidden)
//   lb_server_bench populate STORE PLAYERS SECRET_FILE LOG OUT_DIR
//       STORE: sqlite:FILE or postgresql://... ; fills the store with PLAYERS players with entries on
//       "all" and today's daily board, and writes OUT_DIR/tokens.txt (players with entries, for
//       around-me) and OUT_DIR/rounds.txt (a token and a round body a line, each with its own daily
//       ticket, for POST /v1/rounds).
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "server/BoardId.h"
#include "server/Crypto.h"
#include "server/PostgresStorage.h"
#include "server/ReplayVerifier.h"
#include "server/SecretFile.h"
#include "server/SqliteStorage.h"
#include "server/TicketSigner.h"

using namespace lbserver;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Verify(const std::string& logFile, double seconds) {
    std::string log = ReadFile(logFile);
    ReplayVerifier verifier;
    std::string why;
    auto first = verifier.Replay(log, &why);
    if (!first) {
        std::cerr << "the log does not replay: " << why << "\n";
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    long rounds = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        for (int i = 0; i < 50; ++i) verifier.Replay(log, &why);
        rounds += 50;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("verification: %.0f rounds a second on one core (%d steps a round, %.1f us a round)\n",
                rounds / elapsed, first->steps, elapsed / rounds * 1e6);
    return 0;
}

// Bulk rows straight in SQL: players p1..pN with entries of seeded-random scores on both boards.
void FillSqlite(const std::string& file, long players, const std::string& daily) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string sql =
        "BEGIN;"
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " +
        std::to_string(players) +
        ") INSERT INTO players(id, token_hash, name, created) SELECT 'p' || x, 'h' || x, "
        "'player ' || x, 0 FROM c;"
        "INSERT INTO entries(board, player, score, seq) SELECT 'all', id, abs(random() % 100000), "
        "rowid FROM players;"
        "INSERT INTO entries(board, player, score, seq) SELECT '" +
        daily +
        "', id, abs(random() % 100000), rowid FROM players;"
        "INSERT INTO entry_buckets(board, bucket, n) SELECT board, score / 16, count(*) FROM entries "
        "GROUP BY 1, 2;"
        "COMMIT; ANALYZE;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) std::cerr << error << "\n";
    sqlite3_close(db);
}

void FillPostgres(const std::string& url, long players, const std::string& daily) {
    PGconn* pg = PQconnectdb(url.c_str());
    std::string n = std::to_string(players);
    std::string sql =
        "BEGIN;"
        "INSERT INTO players(id, token_hash, name, created) SELECT 'p' || g, 'h' || g, "
        "'player ' || g, 0 FROM generate_series(1, " +
        n +
        ") g;"
        "INSERT INTO entries(board, player, score, seq) SELECT 'all', 'p' || g, "
        "(random() * 100000)::int, g FROM generate_series(1, " +
        n +
        ") g;"
        "INSERT INTO entries(board, player, score, seq) SELECT '" +
        daily + "', 'p' || g, (random() * 100000)::int, g FROM generate_series(1, " + n +
        ") g;"
        "INSERT INTO entry_buckets(board, bucket, n) SELECT board, score / 16, count(*) FROM entries "
        "GROUP BY 1, 2;"
        "COMMIT;";
    PGresult* r = PQexec(pg, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) std::cerr << PQresultErrorMessage(r) << "\n";
    PQclear(r);
    r = PQexec(pg, "VACUUM ANALYZE");
    PQclear(r);
    PQfinish(pg);
}

int Populate(const std::string& store, long players, const std::string& secretFile,
             const std::string& logFile, const std::string& out) {
    TicketSigner signer(SecretFile::LoadOrCreate(secretFile));
    int64_t now = std::time(nullptr);
    std::string daily = BoardId::DailyAt(now).Name();
    std::unique_ptr<Storage> storage;
    bool sqlite = store.rfind("sqlite:", 0) == 0;
    if (sqlite)
        storage = std::make_unique<SqliteStorage>(store.substr(7), 2, false);
    else
        storage = std::make_unique<PostgresStorage>(store, 2);
    auto started = std::chrono::steady_clock::now();
    if (sqlite)
        FillSqlite(store.substr(7), players, daily);
    else
        FillPostgres(store, players, daily);
    std::fprintf(stderr, "populate: %ld players in %.1f s\n", players,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    // Players with tokens: 2,000 on the boards for around-me, 30,000 with a round each to send.
    std::string log = ReadFile(logFile);
    ReplayVerifier verifier;
    std::string why;
    auto replayed = verifier.Replay(log, &why);
    if (!replayed) {
        std::cerr << "the log does not replay: " << why << "\n";
        return 1;
    }
    std::ofstream tokens(out + "/tokens.txt"), rounds(out + "/rounds.txt");
    std::mt19937 random(7);
    for (int i = 0; i < 32000; ++i) {
        std::string token = "bench-token-" + std::to_string(i);
        std::string id = "b" + std::to_string(i);
        storage->CreatePlayer({id, "bench " + std::to_string(i), 0}, Crypto::Hex(Crypto::Sha256(token)));
        if (i < 2000) {
            Storage::Round r;
            r.ticket = "bench-" + id;
            r.player = id;
            r.board = "all";
            r.log = log;
            bool inserted = false;
            auto stored = storage->InsertPending(r, 0, inserted);
            Storage::Outcome o;
            o.status = "accepted";
            o.score = int32_t(random() % 100000);
            o.boards = {"all", daily};
            storage->Finish(stored.id, o);
            tokens << token << "\n";
        } else {
            TicketSigner::Ticket t{Crypto::Hex(Crypto::RandomBytes(16)),
                                   id,
                                   daily,
                                   replayed->seed,
                                   now * 1000 - 120000,
                                   now * 1000 + 3600000};
            rounds << token << "\t{\"ticket\":\"" << signer.Sign(t) << "\",\"log\":\"" << Crypto::Base64(log)
                   << "\",\"score\":" << replayed->score << ",\"bestCombo\":" << replayed->bestCombo
                   << ",\"bombs\":" << replayed->bombs << "}\n";
        }
    }
    return 0;
}

namespace net = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

// One held connection: a request when it is due, the next one an interval later.
struct Held : std::enable_shared_from_this<Held> {
    Held(net::io_context& io, const std::string& path, Clock::duration interval, Clock::time_point first,
         Clock::time_point end, std::vector<double>& latencies, long& errors)
        : stream(io),
          timer(io),
          path(path),
          interval(interval),
          due(first),
          end(end),
          latencies(latencies),
          errors(errors) {}
    boost::beast::tcp_stream stream;
    net::steady_timer timer;
    boost::beast::flat_buffer buffer;
    http::request<http::empty_body> request;
    http::response<http::string_body> response;
    std::string path;
    Clock::duration interval;
    Clock::time_point due, end;
    std::vector<double>& latencies;
    long& errors;

    void Next() {
        if (due >= end) return;
        timer.expires_at(due);
        timer.async_wait([self = shared_from_this()](boost::system::error_code) { self->Send(); });
    }
    void Send() {
        request = {http::verb::get, path, 11};
        request.set(http::field::host, "127.0.0.1");
        request.keep_alive(true);
        http::async_write(
            stream, request, [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                if (ec) return self->Fail();
                self->response = {};
                http::async_read(
                    self->stream, self->buffer, self->response,
                    [self](boost::system::error_code ec, std::size_t) {
                        if (ec || self->response.result_int() != 200) return self->Fail();
                        self->latencies.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - self->due).count());
                        self->due += self->interval;
                        self->Next();
                    });
            });
    }
    void Fail() { ++errors; }
};

int Hold(unsigned short port, const std::string& path, int connections, double rate, double seconds) {
    net::io_context io;
    std::vector<double> latencies;
    long errors = 0;
    auto start = Clock::now() + std::chrono::milliseconds(500);
    auto end = start + std::chrono::milliseconds(long(seconds * 1000));
    auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    std::vector<std::shared_ptr<Held>> held;
    std::mt19937 random(3);
    int open = 0;
    for (int i = 0; i < connections; ++i) {
        // Spread over the first interval, so the connections do not all ask at once.
        auto phase = std::chrono::duration_cast<Clock::duration>(interval * (double(random() % 1000) / 1000));
        auto h = std::make_shared<Held>(io, path, interval, start + phase, end, latencies, errors);
        boost::system::error_code ec;
        h->stream.socket().connect({net::ip::make_address("127.0.0.1"), port}, ec);
        if (ec) {
            ++errors;
            continue;
        }
        h->stream.socket().set_option(net::ip::tcp::no_delay(true));
        ++open;
        held.push_back(h);
        h->Next();
    }
    io.run_for(std::chrono::milliseconds(long(seconds * 1000) + 3000));
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[std::size_t(q * double(latencies.size() - 1))];
    };
    std::printf("%d connections held, %.0f req/s   p50 %.2fms   p99 %.2fms   max %.2fms   errors %ld\n", open,
                double(latencies.size()) / seconds, at(0.5), at(0.99),
                latencies.empty() ? 0.0 : latencies.back(), errors);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "verify" && argc == 4) return Verify(argv[2], std::atof(argv[3]));
    if (command == "daily-seed" && argc == 3) {
        TicketSigner signer(SecretFile::LoadOrCreate(argv[2]));
        std::cout << signer.DailySeed(BoardId::DailyAt(std::time(nullptr)).Name()) << "\n";
        return 0;
    }
    if (command == "hold" && argc == 7)
        return Hold((unsigned short)std::atoi(argv[2]), argv[3], std::atoi(argv[4]), std::atof(argv[5]),
                    std::atof(argv[6]));
    if (command == "populate" && argc == 7)
        return Populate(argv[2], std::atol(argv[3]), argv[4], argv[5], argv[6]);
    std::cerr << "usage: see the top of bench/server/ServerBench.cpp\n";
    return 2;
}
