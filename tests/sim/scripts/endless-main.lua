-- A main that never returns, in a loop of its own that sleeps.
function main()
  while true do
    print("tick " .. tolv_getTime())
    tolv_sleep(30)
  end
end
