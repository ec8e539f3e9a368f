-- A script that computes for 50 ms at the top level before it takes keys,
-- then passes every key on: what comes before goes to the system unchanged,
-- and so do the later events of a key whose press went there.
tolv_sleep(50)
dofile("examples/pass-through.lua")
