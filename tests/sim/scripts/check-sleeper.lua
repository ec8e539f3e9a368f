-- A known-bad script for tolvane-sim --check: it takes the keys in batches,
-- a second apart, so that typing fast fills the ring while it sleeps: the
-- 17th event finds no room and passes to the system unchanged. The chunk
-- asks for input, so that keys wait for the script from the start.
tolv_inputArray_size()
function main()
  tolv_sleep(1000)
  while tolv_inputArray_size() > 0 do
    local _, scanCode, keyUp = tolv_inputArray_at(0)
    tolv_inputArray_erase(0)
    tolv_sendScanCode(scanCode, keyUp)
  end
end
