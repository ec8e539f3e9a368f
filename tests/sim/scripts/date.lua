-- What os.date answers: the day of --date at midnight without a time, the
-- time given otherwise.
print(os.date("%Y-%m-%d %H:%M:%S"), os.date("*t").yday, os.date("!%Y-%m-%d", 86400))
function main() tolv_waitInput() end
