print("before")
tolv_sendVkCode(0x41)
local missing = nil
missing()
