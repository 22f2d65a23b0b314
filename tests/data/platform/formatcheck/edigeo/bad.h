int  Bad( ){return 1;}
