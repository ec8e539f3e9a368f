-- What the script prints, among the simulator's lines, in the order of its
-- doing; os.exit ends the run with the script's own code, output kept.
print("chunk")
local calls = 0

function main()
  calls = calls + 1
  print("call " .. calls)
  tolv_sendVkCode(0x41)
  io.write("no newline, ")
  io.write("then a key: ")
  tolv_sendVkCode(0x41, true)
  io.stdout:write("stdout\n")
  io.stderr:write("stderr\n")
  if calls == 2 then os.exit(7) end
  tolv_sleep(1)
end
