-- wrk: POST /v1/rounds, each request a round of its own (its own player and daily ticket); the threads
-- take separate stretches of the file so no ticket is sent twice.
local lines = {}
for line in io.lines(os.getenv("LB_BENCH_DIR") .. "/rounds.txt") do lines[#lines + 1] = line end
local counter = 0
setup = function(thread)
  thread:set("base", counter * 7000)  -- four threads, 28,000 rounds
  counter = counter + 1
end
local i = 0
request = function()
  i = i + 1
  local line = lines[(base + i - 1) % #lines + 1]
  local tab = line:find("\t")
  return wrk.format("POST", "/v1/rounds", {
    ["Authorization"] = "Bearer " .. line:sub(1, tab - 1), ["Content-Type"] = "application/json" },
    line:sub(tab + 1))
end
