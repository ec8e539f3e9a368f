-- A main that sleeps 40 ms in each call and shows when each call began. The
-- chunk asks for input once, so that keys wait for the script, which never
-- takes them.
tolv_inputArray_size()
function main()
  print("main " .. tolv_getTime())
  tolv_sleep(40)
end
