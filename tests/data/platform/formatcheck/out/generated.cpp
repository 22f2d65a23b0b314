int  Generated( ){return 1;}
