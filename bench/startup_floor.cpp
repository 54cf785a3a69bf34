// An empty program: started, it shows what loading kestrava-cli's shared libraries costs alone.
int main() { return 0; }
