-- A main that sleeps 40 ms in each call and shows when each call began.
function main()
  print("main " .. tolv_getTime())
  tolv_sleep(40)
end
