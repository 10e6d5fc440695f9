// application shell
