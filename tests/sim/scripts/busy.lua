-- A main that never sleeps: each call shows when it began and what waits.
print("chunk " .. tolv_getTime() .. " waiting " .. tolv_inputArray_size())

function main()
  print("main " .. tolv_getTime() .. " waiting " .. tolv_inputArray_size())
end
