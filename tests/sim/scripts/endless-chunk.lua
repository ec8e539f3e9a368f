-- A chunk that never returns, so that main is never called.
while true do
  print("chunk " .. tolv_getTime())
  tolv_sleep(50)
end
