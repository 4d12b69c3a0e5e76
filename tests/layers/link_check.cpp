// Linked with every object of one folder's library and only the libraries
// below it: a call from that folder into a higher one leaves a symbol
// undefined, and this program does not link.
int main() { return 0; }
