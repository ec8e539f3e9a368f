print("chunk " .. tolv_getTime()) function main() tolv_sleep(1000) end
