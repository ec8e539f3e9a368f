function main() error({}) end
