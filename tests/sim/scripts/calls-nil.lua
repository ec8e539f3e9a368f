-- A main that calls a function that does not exist: the message is Lua's own.
function main()
  undefinedFunction()
end
