print("the chunk runs, main is nil")
