-- wrk: around-me for players spread over a large board, one token after another.
local tokens = {}
for line in io.lines(os.getenv("LB_BENCH_DIR") .. "/tokens.txt") do tokens[#tokens + 1] = line end
local i = 0
request = function()
  i = i % #tokens + 1
  return wrk.format("GET", "/v1/boards/all/around/me?span=5", { ["Authorization"] = "Bearer " .. tokens[i] })
end
