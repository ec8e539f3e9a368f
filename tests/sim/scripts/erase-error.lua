function main() tolv_inputArray_erase(0) end
