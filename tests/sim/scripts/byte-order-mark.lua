function main() tolv_sleep(1) end
